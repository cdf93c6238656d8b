// A fresh, empty directory of the test's own under the system's temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace varnook {

inline std::filesystem::path freshdir(const std::string& tag) {
  auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path p =
      std::filesystem::temp_directory_path() /
      ("varnook-" + tag + "-" + info->name() + "-" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace varnook
