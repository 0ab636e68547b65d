// Test fixture base: a fresh QOBOS_ROOT folder, the manual clock and every module reset.
#pragma once
#include <gtest/gtest.h>

#include <string>

class QobTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The temporary folder that QOBOS_ROOT names; the test runs with it as the current folder.
  std::string root;
  // A path inside root.
  std::string at(const std::string& rel) const { return root + "/" + rel; }

 private:
  std::string oldcwd_;
  std::string oldroot_;
  bool hadroot_ = false;
};
