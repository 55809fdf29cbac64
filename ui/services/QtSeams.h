#pragma once
// Installs the windows' side of the engine's seams: message pumping, message boxes, wait windows and
// the working folder of the main control panel.

void InstallQtSeams();

// The parts, for tests that want some of them only.
void InstallQtMessagePump();
void InstallQtMessageBoxes();
void InstallQtWaitWindows();
void InstallControlPanelWorkingFolder();
