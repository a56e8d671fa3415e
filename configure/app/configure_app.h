// Start-up of PelorinConfigure: the application's identity, style, colours,
// icon and translation, and the following of the system's colour scheme.
#pragma once

#include "configure/app/qt_version_shims.h"

#include <QString>

class QApplication;
class QIcon;
class QTranslator;

// The application style sheet, set once at start.
extern const char application_style_sheet[];

// "windows11" for a dark scheme, else (light, or none reported) "windowsvista".
QString style_name_for_scheme(qt_shims::ColorScheme scheme);
bool is_dark_scheme(qt_shims::ColorScheme scheme);

// Makes the window's icons and images (configure.qrc) reachable: the library
// that holds them is static, so its resources are registered by hand.
void init_configure_resources();

// One of the window's icons by its name ("unsaved"): the SVG where Qt can draw
// it, else the PNG files the build drew from it at 1x and 2x.
QIcon configure_icon(const char *name);

// Identity, style and style sheet, dark-mode flag, colour-scheme handler and
// window icon, in that order, on a constructed application.
void prepare_application(QApplication &app);

// Loads "PelorinConfigure_en" from the program's folder and installs it when
// it loaded; without the file the English texts stay. Returns whether it did.
bool install_translation(QTranslator &translator);

// The handler of a change of the system's colour scheme: the dark-mode flag,
// then the style for the scheme as the system now reports it.
void on_color_scheme_changed(qt_shims::ColorScheme scheme);
