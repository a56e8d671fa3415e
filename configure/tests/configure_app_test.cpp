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

#ifdef _WIN32
#include <QWidget>

#include <windows.h>
#endif

namespace {

#ifdef _WIN32
constexpr wchar_t personalize_key[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The user's choice of app colours, where Windows keeps it (in the run's own
// HKEY_CURRENT_USER).
void set_system_scheme(bool dark) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, personalize_key, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD light = dark ? 0 : 1;
  RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&light),
                 sizeof light);
  RegCloseKey(key);
}

// The style under the application's style sheet (which wraps the style while
// it is set): taking the sheet off gives the style back.
QStyle *style_under_the_sheet() {
  const QString sheet = qApp->styleSheet();
  qApp->setStyleSheet(QString());
  QStyle *style = QApplication::style();
  qApp->setStyleSheet(sheet);
  return style;
}

// What Windows sends every top-level window once the user changed that choice.
void announce_scheme_change(QWidget &window) {
  SendMessageW(reinterpret_cast<HWND>(window.winId()), WM_SETTINGCHANGE, 0,
               reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
}
#else
QPalette palette_with_window(QColor window) {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, window);
  return palette;
}

// Natively the platform's palette tells the scheme, and its change is the news.
void set_system_scheme(bool dark) {
  qApp->setPalette(palette_with_window(dark ? QColor(0x20, 0x20, 0x20) : QColor(0xf0, 0xf0, 0xf0)));
}
#endif

class StartUp : public ::testing::Test {
protected:
  void TearDown() override {
#ifdef _WIN32
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize_key, L"AppsUseLightTheme");
    // No palette of the application's own: the style's and the platform's show.
    qApp->setPalette(QPalette());
#else
    qApp->setPalette(palette_with_window(QColor(0xef, 0xef, 0xef)));
#endif
    QApplication::setStyle(QStringLiteral("Fusion"));
    qApp->setStyleSheet(QString());
    set_dark_mode(false);
  }
};

TEST_F(StartUp, LightSystemGetsTheLightStyleAndFlag) {
  set_system_scheme(false);
  prepare_application(*qApp);
  EXPECT_FALSE(is_dark_mode());
  EXPECT_EQ(style_name_for_scheme(qt_shims::color_scheme()), "windowsvista");
#ifdef _WIN32
  EXPECT_EQ(style_under_the_sheet()->name(), "windowsvista");
#endif
  EXPECT_FALSE(qt_shims::is_dark_palette(QApplication::palette()));
  EXPECT_EQ(qApp->styleSheet(), QString::fromLatin1(application_style_sheet));
  EXPECT_EQ(QCoreApplication::organizationName(), "Norvale Software");
  EXPECT_EQ(QCoreApplication::applicationName(), "Pelorin Configure");
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(StartUp, DarkSystemGetsTheDarkStyleAndFlag) {
  set_system_scheme(true);
  prepare_application(*qApp);
  EXPECT_TRUE(is_dark_mode());
  EXPECT_EQ(style_name_for_scheme(qt_shims::color_scheme()), "windows11");
#ifdef _WIN32
  // This Qt has no "windows11": Fusion with a dark palette stands in.
  EXPECT_NE(dynamic_cast<qt_shims::DarkFusionStyle *>(style_under_the_sheet()), nullptr);
#endif
  EXPECT_TRUE(qt_shims::is_dark_palette(QApplication::palette()));
}

TEST_F(StartUp, SwitchingTheSchemeChangesStyleAndFlagAndKeepsTheStyleSheet) {
  set_system_scheme(false);
  prepare_application(*qApp);
  ASSERT_FALSE(is_dark_mode());
  QStyle *light_style = QApplication::style();

  set_system_scheme(true);
  QCoreApplication::processEvents();
#ifdef _WIN32
  EXPECT_FALSE(is_dark_mode()) << "no window was told yet";
  QWidget window;
  announce_scheme_change(window);
  QCoreApplication::processEvents();
#endif
  EXPECT_TRUE(is_dark_mode());
  EXPECT_NE(QApplication::style(), light_style);
  EXPECT_EQ(qt_shims::color_scheme(), qt_shims::ColorScheme::Dark);
  EXPECT_TRUE(qt_shims::is_dark_palette(QApplication::palette()));
#ifdef _WIN32
  EXPECT_NE(dynamic_cast<qt_shims::DarkFusionStyle *>(style_under_the_sheet()), nullptr);
#endif
  EXPECT_EQ(qApp->styleSheet(), QString::fromLatin1(application_style_sheet));

#ifdef _WIN32
  set_system_scheme(false);
  announce_scheme_change(window);
  QCoreApplication::processEvents();
  EXPECT_FALSE(is_dark_mode());
  EXPECT_EQ(style_under_the_sheet()->name(), "windowsvista");
  EXPECT_FALSE(qt_shims::is_dark_palette(QApplication::palette()));
#else
  on_color_scheme_changed(qt_shims::ColorScheme::Light);
  EXPECT_FALSE(is_dark_mode());
#endif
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
#ifdef _WIN32
  EXPECT_EQ(settings.fileName(),
            "\\HKEY_CURRENT_USER\\Software\\Norvale Software\\Pelorin Configure");
  // The values are in that key, where the system's own tools find them.
  settings.setValue(settings_names::active_tab, 1);
  settings.setValue(settings_names::commands_io_last_directory, "C:/Data/Commands");
  settings.sync();
  const wchar_t *const key = L"Software\\Norvale Software\\Pelorin Configure";
  DWORD tab = 0;
  DWORD size = sizeof tab;
  EXPECT_EQ(
      RegGetValueW(HKEY_CURRENT_USER, key, L"PLActiveTab", RRF_RT_REG_DWORD, nullptr, &tab, &size),
      ERROR_SUCCESS);
  EXPECT_EQ(tab, 1u);
  wchar_t folder[64] = {};
  size = sizeof folder;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER,
                         L"Software\\Norvale Software\\Pelorin Configure\\CommandsIO",
                         L"LastDirectory", RRF_RT_REG_SZ, nullptr, folder, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(folder, L"C:/Data/Commands");
  settings.clear();
#else
  EXPECT_TRUE(settings.fileName().endsWith("Norvale Software/Pelorin Configure.conf"))
      << settings.fileName().toStdString();
#endif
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
