// The surroundings of a benchmark of the configuration window: its settings,
// user files and request socket in private folders inside the temporary
// folder and, natively, Qt's offscreen platform unless another one is asked
// for (the windows build runs on the real windows platform, under Wine on its
// virtual display).
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <filesystem>

inline void use_private_folders(const QTemporaryDir &temporary) {
  for (const char *name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString folder = temporary.path() + QLatin1Char('/') + QString::fromLatin1(name);
    std::filesystem::create_directories(folder.toStdString());
    std::filesystem::permissions(folder.toStdString(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    qputenv(name, folder.toUtf8());
  }
#ifndef _WIN32
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}
