// The command line: switches (introduced by "-") set the render settings, every other
// non-empty argument is a file for the main window (or, when another instance runs, for
// that instance).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "base/types.h"

namespace vg::app {

// Written once by the command line, read by the render and replay code, the message boxes
// and the main window.
struct RenderSettings {
  bool renderMode = false;
  bool viewerMode = false;
  Integer renderBmp = -1;
  Integer renderJpg = -1;
  Integer renderJpgQuality = 75;
  Integer renderPng = -1;
  Integer renderTxt = -1;
  QString renderOutputPath;
  Integer renderWaitSeconds = 0;
  std::int64_t renderNotifyWindow = 0;
};

// The program's render settings.
RenderSettings& renderSettings();

// True when the argument is a switch: its first character is "-". The switch text is the
// argument without it. An empty argument is no switch.
bool isSwitchParam(const QString& arg, QString* switchText = nullptr);

// The first pass: every switch argument into settings, in argument order. A switch that
// matches none, or whose number cannot be read, is reported with the unknown-switch warning
// and parsing goes on.
void parseSwitches(const QStringList& args, RenderSettings& settings);

// The file arguments: non-empty, not a switch, in argument order.
QStringList fileArguments(const QStringList& args);

// Parses the switches into renderSettings() and, unless in render mode, claims the single
// instance: 1 the files went to the running instance (end the process), 0 go on (this is the
// instance, or render mode), -1 no instance socket, -2 another holder did not answer as the
// running instance. args exclude the program's own name.
Integer checkCommandLine(const QStringList& args);

}  // namespace vg::app
