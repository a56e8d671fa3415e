/*
 * Gives the application its identity, style, dark-mode flag, icon and translation, and keeps the
 * style and the flag in step with the system's colour scheme. The start and a later scheme change
 * both choose through is_dark_scheme and apply_style_for, so they cannot disagree on what a scheme
 * means. prepare_application runs on a constructed application; the translation is a separate
 * call, whose failure leaves the rest in place.
 */
#include "configure/app/configure_app.h"

#include "configure/app/settings_names.h"
#include "configure/widgets/palette.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

const char application_style_sheet[] =
    "QPushButton { padding: 6px 20px; } QTabBar::tab { padding: 6px 20px; } "
    "QTabBar::tab:selected { background-color: palette(base); } QCheckBox { spacing: 6px; } "
    "QRadioButton { spacing: 6px; }";

// Stays outside any namespace: Q_INIT_RESOURCE declares an external function and would not link
// from inside one.
void init_configure_resources() {
  Q_INIT_RESOURCE(configure);
}

QIcon configure_icon(const char *name) {
  return QIcon(QStringLiteral(":/NorvalesApp/Resources/") + QLatin1String(name) +
               QStringLiteral(PELORIN_ICON_SUFFIX));
}

namespace {

void apply_style_for(qt_shims::ColorScheme scheme) {
  // setStyle ignores a null style, leaving the current one in place.
  QApplication::setStyle(
      qt_shims::create_style(style_name_for_scheme(scheme), is_dark_scheme(scheme)));
}

} // namespace

bool is_dark_scheme(qt_shims::ColorScheme scheme) {
  return scheme == qt_shims::ColorScheme::Dark;
}

QString style_name_for_scheme(qt_shims::ColorScheme scheme) {
  return is_dark_scheme(scheme) ? QStringLiteral("windows11") : QStringLiteral("windowsvista");
}

void prepare_application(QApplication &app) {
  init_configure_resources();
  QCoreApplication::setOrganizationName(settings_names::organization);
  QCoreApplication::setOrganizationDomain(settings_names::organization_domain);
  QCoreApplication::setApplicationName(settings_names::application);

  const qt_shims::ColorScheme scheme = qt_shims::color_scheme();
  apply_style_for(scheme);
  app.setStyleSheet(QString::fromLatin1(application_style_sheet));
  set_dark_mode(is_dark_scheme(scheme));
  qt_shims::connect_color_scheme_changed(&app, on_color_scheme_changed);

  QApplication::setWindowIcon(QIcon(QStringLiteral(":/NorvalesApp/Resources/AppIcon.ico")));
}

bool install_translation(QTranslator &translator) {
  if (!translator.load(QStringLiteral("PelorinConfigure_en"),
                       QCoreApplication::applicationDirPath()))
    return false;
  // Qt keeps only the pointer, so the caller's translator has to outlive its use; main holds it
  // until exec has returned.
  QCoreApplication::installTranslator(&translator);
  return true;
}

void on_color_scheme_changed(qt_shims::ColorScheme scheme) {
  // Set before the style, so that widgets repolished by the style change already find the new
  // flag.
  set_dark_mode(is_dark_scheme(scheme));
  // The style sheet stays: the new style repolishes every widget under it.
  apply_style_for(qt_shims::color_scheme());
}
