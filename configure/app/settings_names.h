// The names under which the configuration window keeps its settings.
#pragma once

#include <QString>

namespace settings_names {

// The identity of every default-constructed QSettings of the program (on
// Windows the registry key HKCU\Software\Norvale Software\Pelorin Configure;
// natively "Norvale Software/Pelorin Configure.conf" in the user's config folder).
inline const QString organization = QStringLiteral("Norvale Software");
inline const QString application = QStringLiteral("Pelorin Configure");
#ifndef PELORIN_ORGANIZATION_DOMAIN
#define PELORIN_ORGANIZATION_DOMAIN "norvale.com"
#endif
inline const QString organization_domain = QStringLiteral(PELORIN_ORGANIZATION_DOMAIN);

// Main window.
inline const QString window_geometry = QStringLiteral("AppWindowGeometry");
inline const QString menu_commands_selected_index = QStringLiteral("PLMenuCommandsSelectedIndex");
inline const QString library_commands_selected_index =
    QStringLiteral("PLLibraryCommandsSelectedIndex");
// Main window layout.
inline const QString horizontal_splitter = QStringLiteral("PLHorizontalSplitter");
inline const QString active_tab = QStringLiteral("PLActiveTab");
// Gallery, its first-run hint, export and import, the command editor.
inline const QString gallery_selected_index = QStringLiteral("PLGallerySelectedIndex");
inline const QString gallery_overlay_shown = QStringLiteral("PLGalleryOverlayShown");
inline const QString commands_io_last_directory = QStringLiteral("CommandsIO/LastDirectory");
inline const QString vertical_splitter = QStringLiteral("PLVerticalSplitter");

} // namespace settings_names
