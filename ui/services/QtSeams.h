#pragma once
// Installs the services' side of the engine's seams: message pumping and message boxes. The wait windows
// (ui/dialogs/QtWaitWindow.h) and the control panel's working folder (ui/FormMain.h) install their own.

void InstallQtSeams();

// The parts, for tests that want some of them only.
void InstallQtMessagePump();
void InstallQtMessageBoxes();
