// The X11 selection of the checksum comparison's digest labels: whatever
// selects in a label (keys, the mouse, its menu) puts the digits there alone,
// never the zero-width spaces that let the label wrap. The selection exists
// only on a display server: natively the test runs a second time on a virtual
// X display; on the offscreen platform and on Windows, which have none, it
// skips.
#include "commands/clipboard_checksum.h"
#include "configure/app/modal.h"
#include "configure/app/qt_text.h"
#include "configure/editor/checksum_compare_dlg.h"
#include "configure/tests/mouse_events.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// SHA-512 of "abc": two lines in the label.
const QString digest =
    QStringLiteral("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                   "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
constexpr QChar zero_width_space(0x200B);

void choose_in_menu(QLabel &label, const QString &entry) {
  modal::set_menu_runner([&](QMenu &menu, const QPoint &) -> QAction * {
    for (QAction *action : menu.actions())
      if (action->text() == entry) return action;
    ADD_FAILURE() << "no menu entry " << entry.toStdString();
    return nullptr;
  });
  const QPoint inside(20, label.height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, label.mapToGlobal(inside));
  QCoreApplication::sendEvent(&label, &event);
  modal::set_menu_runner({});
}

// A point on the label's first line, `digits` digits from its start.
QPoint at_digit(const QLabel &label, int digits) {
  const int advance = label.fontMetrics().horizontalAdvance(QLatin1Char('0'));
  return {label.contentsRect().left() + digits * advance + advance / 2, 12};
}

struct Road {
  const char *name;
  std::function<void(QLabel &)> select;
  // The digits the road selects.
  QString digits;
};

TEST(DigestSelection, EveryRoadPutsTheDigitsAloneOnTheSelection) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  if (!clipboard->supportsSelection()) {
    // The run on the virtual display asked for a platform that has one.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("PELORIN_TEST_PLATFORM"));
    GTEST_SKIP() << "the platform " << QGuiApplication::platformName().toStdString()
                 << " has no selection";
  }
  const Road roads[] = {
      {"Ctrl+A", [](QLabel &label) { QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier); },
       digest},
      {"Ctrl+A, then Shift+Left",
       [](QLabel &label) {
         QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(&label, Qt::Key_Left, Qt::ShiftModifier);
       },
       digest},
      {"double click",
       [](QLabel &label) { QTest::mouseDClick(&label, Qt::LeftButton, {}, at_digit(label, 3)); },
       digest},
      {"drag over digits 2 to 9",
       [](QLabel &label) {
         mouse_events::send(label, QEvent::MouseButtonPress, at_digit(label, 2) - QPoint(3, 0));
         mouse_events::send(label, QEvent::MouseMove, at_digit(label, 5));
         mouse_events::send(label, QEvent::MouseMove, at_digit(label, 9) - QPoint(3, 0));
         mouse_events::send(label, QEvent::MouseButtonRelease, at_digit(label, 9) - QPoint(3, 0));
       },
       digest.mid(2, 7)},
      {"menu's Select All",
       [](QLabel &label) { choose_in_menu(label, QStringLiteral("Select All")); }, digest},
  };
  const ClipboardChecksumMatch match{to_u16string(digest), to_u16string(digest), u"SHA-512", true};
  for (const Road &road : roads) {
    SCOPED_TRACE(road.name);
    ChecksumCompareDlg dialog(match, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLabel &label = *dialog.computed_label();
    ASSERT_GT(label.height(), 2 * label.fontMetrics().height()) << "the digest wraps";
    clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
    road.select(label);
    const QString selection = clipboard->text(QClipboard::Selection);
    EXPECT_FALSE(selection.contains(zero_width_space));
    EXPECT_EQ(selection.toStdString(), road.digits.toStdString());
    EXPECT_EQ(label.selectedText().remove(zero_width_space).toStdString(),
              road.digits.toStdString());
  }
}

} // namespace
