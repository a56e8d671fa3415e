// PelorinConfigure: the configuration window. It takes no arguments; the File
// Explorer extension starts it and talks to it through its request listener.
#include "commands/nv_config.h"
#include "configure/app/configure_app.h"
#include "configure/app/norvales_app.h"
#include "configure/app/qt_clipboard_backend.h"

#include <QApplication>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[]) {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  prepare_application(app);
  QTranslator translator;
  install_translation(translator);
  // The text that OK copies goes to the desktop's clipboard.
  ScopedQtClipboard clipboard;

  // The window reads the stored commands and the last-run command as it is built.
  NVConfigLive::install(module_folder());
  int result = 0;
  {
    NorvalesApp window;
    window.show();
    // For machines without a screen: a picture of the window, then the end.
    const QString picture = qEnvironmentVariable("PELORIN_CONFIGURE_GRAB");
    if (!picture.isEmpty()) {
      QTimer::singleShot(2000, &window, [&window, picture] {
        window.grab().save(picture);
        window.reject();
      });
    }
    result = QApplication::exec();
  }
  return result;
}
