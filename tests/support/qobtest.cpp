// Test fixture base: makes the temporary root, resets the machine and the library, removes the root.
#include "qobtest.h"

#include <unistd.h>

#include <cstdlib>

#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos/qobapp.h"

void QobTest::SetUp() {
  char buf[4096];
  oldcwd_ = getcwd(buf, sizeof buf) ? buf : "/";
  const char* r = getenv("QOBOS_ROOT");
  hadroot_ = r != nullptr;
  if (r) oldroot_ = r;
  root = tmpdir_make();
  setenv("QOBOS_ROOT", root.c_str(), 1);
  ASSERT_EQ(chdir(root.c_str()), 0);
  qobos_reset_all();  // the platform's pc_reset included
  pc_clock_manual(true);
}

void QobTest::TearDown() {
  pc_reset();
  if (chdir(oldcwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldcwd_;
  if (hadroot_)
    setenv("QOBOS_ROOT", oldroot_.c_str(), 1);
  else
    unsetenv("QOBOS_ROOT");
  tmpdir_remove(root);
}
