#pragma once
// Where a window opens.

class QWidget;

// Places window in the middle of the available area of its screen (the primary one when it has none yet).
// A dialog placed so is not moved over its owner when it is shown.
void CentreOnScreen(QWidget& window);
