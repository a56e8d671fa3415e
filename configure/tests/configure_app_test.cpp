// Start-up: style and dark-mode flag by colour scheme, the style sheet, the
// desktop clipboard backend, and the core's texts under the Qt application's
// (non-English) process locale.
#include "configure/app/configure_app.h"
#include "configure/app/qt_clipboard_backend.h"
#include "configure/app/settings_names.h"
#include "configure/widgets/palette.h"

#include "core/case_conversion.h"
#include "core/clipboard.h"
#include "core/date_time_text.h"
#include "core/number_text.h"
#include "core/shell_property.h"
#include "core/tests/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QSettings>
#include <QStyle>
#include <QTranslator>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace {

QPalette palette_with_window(QColor window) {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, window);
  return palette;
}

class StartUp : public ::testing::Test {
protected:
  void TearDown() override {
    qApp->setPalette(palette_with_window(QColor(0xef, 0xef, 0xef)));
    QApplication::setStyle(QStringLiteral("Fusion"));
    qApp->setStyleSheet(QString());
    set_dark_mode(false);
  }
};

TEST_F(StartUp, LightSystemGetsTheLightStyleAndFlag) {
  qApp->setPalette(palette_with_window(QColor(0xf0, 0xf0, 0xf0)));
  prepare_application(*qApp);
  EXPECT_FALSE(is_dark_mode());
  EXPECT_EQ(style_name_for_scheme(qt_shims::color_scheme()), "windowsvista");
  EXPECT_FALSE(qt_shims::is_dark_palette(QApplication::palette()));
  EXPECT_EQ(qApp->styleSheet(), QString::fromLatin1(application_style_sheet));
  EXPECT_EQ(QCoreApplication::organizationName(), "Norvale Software");
  EXPECT_EQ(QCoreApplication::applicationName(), "Pelorin Configure");
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(StartUp, DarkSystemGetsTheDarkStyleAndFlag) {
  qApp->setPalette(palette_with_window(QColor(0x20, 0x20, 0x20)));
  prepare_application(*qApp);
  EXPECT_TRUE(is_dark_mode());
  EXPECT_EQ(style_name_for_scheme(qt_shims::color_scheme()), "windows11");
  EXPECT_TRUE(qt_shims::is_dark_palette(QApplication::palette()));
}

TEST_F(StartUp, SwitchingTheSchemeChangesStyleAndFlagAndKeepsTheStyleSheet) {
  qApp->setPalette(palette_with_window(QColor(0xf0, 0xf0, 0xf0)));
  prepare_application(*qApp);
  ASSERT_FALSE(is_dark_mode());
  QStyle *light_style = QApplication::style();

  qApp->setPalette(palette_with_window(QColor(0x18, 0x18, 0x18)));
  QCoreApplication::processEvents();
  EXPECT_TRUE(is_dark_mode());
  EXPECT_NE(QApplication::style(), light_style);
  EXPECT_EQ(qt_shims::color_scheme(), qt_shims::ColorScheme::Dark);
  EXPECT_EQ(qApp->styleSheet(), QString::fromLatin1(application_style_sheet));

  on_color_scheme_changed(qt_shims::ColorScheme::Light);
  EXPECT_FALSE(is_dark_mode());
}

TEST(Translation, AMissingFileInstallsNothing) {
  QTranslator translator;
  EXPECT_FALSE(install_translation(translator));
  EXPECT_EQ(QCoreApplication::translate("QDialog", "Command Name:"), "Command Name:");
}

TEST(Settings, DefaultSettingsLiveUnderTheProgramsNames) {
  QCoreApplication::setOrganizationName(settings_names::organization);
  QCoreApplication::setApplicationName(settings_names::application);
  QSettings settings;
  EXPECT_TRUE(settings.fileName().endsWith("Norvale Software/Pelorin Configure.conf"))
      << settings.fileName().toStdString();
}

TEST(QtClipboard, TheGuardsTextReachesQtsClipboardAndBack) {
  ScopedQtClipboard installed;
  {
    Clipboard clipboard;
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.set_text(u"Z:\\tmp\\caf\u00e9.txt"));
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"Z:\\tmp\\caf\u00e9.txt"));

  QGuiApplication::clipboard()->setText(QStringLiteral("from the desktop"));
  Clipboard clipboard;
  ASSERT_TRUE(clipboard.open());
  EXPECT_TRUE(clipboard.has_text());
  EXPECT_EQ(clipboard.get_text(), u"from the desktop");
  ASSERT_TRUE(clipboard.set_text(u""));
  EXPECT_FALSE(clipboard.has_text());
}

// QApplication set the process locale from the environment (German in these
// tests, when the system has it); the core formats on its own rules.
TEST(ProcessLocale, CoreTextsIgnoreTheLocaleQtSet) {
  const char *locale = std::setlocale(LC_ALL, nullptr);
  if (locale == nullptr || std::strncmp(locale, "de_DE", 5) != 0)
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  EXPECT_EQ(CaseConverter(CaseType::UpperCase).convert(u"istanbul"), u"ISTANBUL");
  EXPECT_EQ(CaseConverter(CaseType::TitleCase).convert(u"the island of ice"), u"The Island of Ice");
  EXPECT_EQ(format_with_thousands(std::int64_t{1234567}), u"1,234,567");
  const SystemTime time{2026, 12, 1, 14, 9, 30, 5, 0};
  EXPECT_EQ(format_date_time(time, date_text::DateFormat(0), false), u"12/14/2026");
  EXPECT_EQ(format_date_time(time, date_text::DateFormat(12), false), u"Monday");
  EXPECT_EQ(format_date_time(time, date_text::DateFormat(2), false), u"12/14/2026 9:30:05 AM");

  // The stand-in property system's size text has a decimal point too.
  test_support::TempFolder folder;
  const auto file = folder.write_file(u"a.bin", std::string(1536, 'x'));
  ShellPropertyReader reader(test_support::windows_path(file));
  reader.load({u"System.Size"});
  EXPECT_EQ(reader.get(u"System.Size"), u"1.50 KB");
}

} // namespace
