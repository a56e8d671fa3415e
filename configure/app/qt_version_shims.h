// Every difference between the Qt this program is written for (6.7) and an
// older Qt it also builds with (Debian's 6.4). Each shim uses the real call
// when the Qt at hand has it.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QProxyStyle>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QtGlobal>

#include <memory>
#include <utility>

#if defined(Q_OS_WIN) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <windows.h>
#endif

namespace qt_shims {

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
using ColorScheme = Qt::ColorScheme;
#else
enum class ColorScheme { Unknown, Light, Dark };
#endif

// Whether a palette reads as dark: its window colour is closer to black.
inline bool is_dark_palette(const QPalette &palette) {
  return palette.color(QPalette::Window).lightness() < 128;
}

// Fusion with a dark palette, for a dark scheme when the platform's own
// palette is light (as the Windows styles' palettes are).
class DarkFusionStyle final : public QProxyStyle {
public:
  DarkFusionStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  QPalette standardPalette() const override { return dark_palette(); }
  void polish(QPalette &palette) override { palette = dark_palette(); }
  using QProxyStyle::polish;

  static QPalette dark_palette() {
    QPalette p;
    const QColor window(0x2d, 0x2d, 0x2d), base(0x1e, 0x1e, 0x1e), text(0xe8, 0xe8, 0xe8);
    const QColor disabled_text(0x80, 0x80, 0x80), highlight(0x3a, 0x6e, 0xa5);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled_text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6b, 0xa8, 0xff));
    p.setColor(QPalette::Disabled, QPalette::Text, disabled_text);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled_text);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled_text);
    return p;
  }
};

// The system's colour scheme. Before Qt 6.5 there is no such hint. On Windows
// Qt 6.4 keeps its light palette in dark mode, so the user's setting is read
// where Qt 6.5 reads it; elsewhere the lightness of the platform's window
// colour tells it (that Qt's styles never replace the platform's palette, see
// create_style).
inline ColorScheme color_scheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  return QGuiApplication::styleHints()->colorScheme();
#elif defined(Q_OS_WIN)
  const QSettings personalize(
      QStringLiteral(
          "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
      QSettings::NativeFormat);
  const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
  return light.isValid() && light.toInt() == 0 ? ColorScheme::Dark : ColorScheme::Light;
#else
  return is_dark_palette(QGuiApplication::palette()) ? ColorScheme::Dark : ColorScheme::Light;
#endif
}

// Calls handler(ColorScheme) on the context's thread whenever the system's
// colour scheme changes. Before Qt 6.5 the application's palette and theme
// change events stand in for the style hints' signal.
template <class Handler> void connect_color_scheme_changed(QObject *context, Handler handler) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, context,
                   std::move(handler));
#else
  class Watcher final : public QObject
#ifdef Q_OS_WIN
      ,
                        public QAbstractNativeEventFilter
#endif
  {
  public:
    Watcher(QObject *parent, Handler handler)
        : QObject(parent), handler_(std::move(handler)), last_(color_scheme()) {
      qApp->installEventFilter(this);
#ifdef Q_OS_WIN
      qApp->installNativeEventFilter(this);
#endif
    }
#ifdef Q_OS_WIN
    ~Watcher() override {
      qApp->removeNativeEventFilter(this);
    }

    // Windows tells every top-level window of a change of the user's colours
    // with this setting's name; Qt 6.4 makes no event of it.
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override {
      const MSG *msg = static_cast<const MSG *>(message);
      if (msg->message == WM_SETTINGCHANGE && msg->lParam != 0 &&
          lstrcmpW(reinterpret_cast<LPCWSTR>(msg->lParam), L"ImmersiveColorSet") == 0)
        check();
      return false;
    }
#endif
    bool eventFilter(QObject *watched, QEvent *event) override {
      const auto type = event->type();
      if (type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange ||
          (type == QEvent::PaletteChange && watched == qApp))
        check();
      return false;
    }

  private:
    void check() {
      // The handler's own style change repaints everything: not a new scheme.
      if (handling_) return;
      const ColorScheme now = color_scheme();
      // Theme changes reach every widget: act on the first one only.
      if (now != last_) {
        last_ = now;
        handling_ = true;
        handler_(now);
        handling_ = false;
        last_ = color_scheme();
      }
    }

    Handler handler_;
    ColorScheme last_;
    bool handling_ = false;
  };
  new Watcher(context, std::move(handler));
#endif
}

// The named style. "windows11" (Qt 6.7) and "windowsvista" exist only on
// Windows, the first only in newer Qt: without them Fusion stands in, with a
// dark palette for the dark style.
inline QStyle *create_style(const QString &name, bool dark) {
  if (QStyle *style = QStyleFactory::create(name)) return style;
  // A platform palette that is dark already (how a Qt without the colour
  // scheme hint tells a dark system) stays; a light one is replaced.
  if (dark && (dynamic_cast<DarkFusionStyle *>(QApplication::style()) != nullptr ||
               !is_dark_palette(QGuiApplication::palette())))
    return new DarkFusionStyle();
  return QStyleFactory::create(QStringLiteral("Fusion"));
}

// QCheckBox::checkStateChanged arrived in Qt 6.7; stateChanged carries the
// same state as an int before it.
template <class Handler>
QMetaObject::Connection connect_check_state_changed(QCheckBox *box, const QObject *context,
                                                    Handler handler) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
  return QObject::connect(box, &QCheckBox::checkStateChanged, context, std::move(handler));
#else
  return QObject::connect(
      box, &QCheckBox::stateChanged, context,
      [handler = std::move(handler)](int state) { handler(static_cast<Qt::CheckState>(state)); });
#endif
}

// The same with a slot of the receiver's own.
template <class Receiver>
QMetaObject::Connection connect_check_state_changed(QCheckBox *box, Receiver *receiver,
                                                    void (Receiver::*slot)(Qt::CheckState)) {
  return connect_check_state_changed(
      box, static_cast<const QObject *>(receiver),
      [receiver, slot](Qt::CheckState state) { (receiver->*slot)(state); });
}

} // namespace qt_shims
