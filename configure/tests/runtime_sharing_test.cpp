// The window's process holds several modules built from C++ (the window, Qt's
// DLLs and its plugins) that must share one C++ runtime: exceptions thrown in
// one module are caught by type in another, objects made in one are freed and
// recognised (dynamic_cast, typeid) in another. A module of the tests' own,
// linked as Qt's DLLs are, stands for them where Qt gives no such crossing.
#include "configure/tests/runtime_probe/runtime_probe.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

TEST(RuntimeSharing, ExceptionsFromAnotherModuleAreCaughtByTheirType) {
  try {
    runtime_probe::throw_runtime_error("from the module");
    FAIL() << "nothing was thrown";
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "from the module");
  }
  // The module's own kind, caught as itself and as the library's base.
  EXPECT_THROW(runtime_probe::throw_probe_error("own"), runtime_probe::ProbeError);
  try {
    runtime_probe::throw_probe_error("own kind");
    FAIL() << "nothing was thrown";
  } catch (const std::exception &error) {
    EXPECT_NE(dynamic_cast<const runtime_probe::ProbeError *>(&error), nullptr);
    EXPECT_STREQ(error.what(), "own kind");
  }
  // Thrown by the C++ library on the module's behalf.
  EXPECT_THROW(runtime_probe::read_past_the_end(), std::out_of_range);
}

TEST(RuntimeSharing, ObjectsMadeInAnotherModuleAreRecognisedAndFreedHere) {
  std::unique_ptr<runtime_probe::Shape> shape = runtime_probe::make_square();
  ASSERT_NE(shape, nullptr);
  const runtime_probe::Shape &made = *shape;
  EXPECT_NE(dynamic_cast<const runtime_probe::Square *>(&made), nullptr);
  EXPECT_TRUE(typeid(made) == typeid(runtime_probe::Square));
  EXPECT_EQ(shape->corners(), 4);
  shape.reset();

  EXPECT_TRUE(runtime_probe::type_of_text() == typeid(std::u16string));
  // Large enough to be on the heap, grown here and freed here.
  std::u16string text = runtime_probe::make_text(4096);
  text.append(4096, u'q');
  EXPECT_EQ(text.size(), 8192u);
}

// A widget Qt makes inside its own DLL is recognised by the C++ type checks of
// the window's code.
TEST(RuntimeSharing, WidgetsQtMakesAreRecognisedByTheWindowsTypeChecks) {
  QDialogButtonBox box;
  QWidget *ok = box.addButton(QDialogButtonBox::Ok);
  ASSERT_NE(ok, nullptr);
  EXPECT_NE(dynamic_cast<QPushButton *>(ok), nullptr);
  const QWidget &made = *ok;
  EXPECT_TRUE(typeid(made) == typeid(QPushButton));
  EXPECT_EQ(dynamic_cast<QDialogButtonBox *>(ok), nullptr);
}

} // namespace
