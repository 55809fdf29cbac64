/*
 * Builds the program's about dialog: a fixed-size window with a picture from the resource bundle
 * over a read-only text box holding the product and licence text. The constructor registers the
 * dialog in the global AboutBox as its last step, and the destructor clears that global only while
 * it still names the same dialog.
 */
#include "ui/FormAboutBox.h"

#include "ui/ProductName.h"
#include "ui/services/WindowPlacement.h"

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The newest about box, or null. It is set at the end of the constructor, so it never names a
// dialog that is still being built.
TAboutBox* AboutBox = nullptr;

namespace {

const int kPictureHeight = 121;

// The lines are joined with newlines, so each empty string becomes a blank line between
// paragraphs.
QString ProductText()
{
    return QStringList{
        kProductName,
        QString("Version %1").arg(GEN_VERSION),
        "",
        "Made by Kestrane.",
        QString("Written by the developers of the %1.").arg(QString(kProductName).toLower()),
        "",
        "This program is free software: you can redistribute it and/or modify it under the terms of the GNU "
        "General Public License as published by the Free Software Foundation, either version 3 of the "
        "License, or (at your option) any later version (GPL-3.0-or-later).",
        "",
        "It is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the "
        "implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU General "
        "Public License for more details.",
        "",
        "The source code of this program is available, under the same licence.",
        "",
        "The picture shows the 5th to 95th percentiles of the 10-year Treasury rate over 30 years of "
        "scenarios made by this program from its default parameters.",
    }.join('\n');
}

}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    // Registers the "about" resource bundle so that the ":/about/about.png" path below can be
    // found. It has to run before the pixmap is loaded.
    Q_INIT_RESOURCE(about);
    setObjectName("AboutBox");
    setWindowTitle("About this scenario generator");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size is fixed before the picture is scaled, so width() below is already the dialog's
    // final width.
    setFixedSize(369, 595);
    // Without automatic background filling, the palette's Window colour set below would not be
    // painted.
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0, 64, 32));
    setPalette(dark);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setFixedHeight(kPictureHeight);
    Image1->setAlignment(Qt::AlignCenter);
    const QPixmap picture(":/about/about.png");
    // A picture missing from the resources leaves the label empty instead of failing.
    if (!picture.isNull())
        Image1->setPixmap(picture.scaled(width(), kPictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText(ProductText());
    CentreOnScreen(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(Image1);
    // Stretch 1 gives the text box all the height the picture leaves.
    layout->addWidget(Memo1, 1);
    AboutBox = this;
}
