// What the loader's tests share: a table's listing, and tables loaded from
// a file of given bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "converter/core/INIFile.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace loader_test {

// "NAME=1,2|NAME2=|" for a table, bytes of names as they are.
inline std::string Listing(const INIArray& table) {
  std::string s;
  for (const INIArray::Entry item : table) {
    s += std::string(item.Name) + "=";
    for (std::size_t i = 0; i < item.Value.size(); ++i) {
      if (i) s += ",";
      s += std::to_string(static_cast<unsigned char>(item.Value[i]));
    }
    s += "|";
  }
  return s;
}

class LoadINIFileTest : public ::testing::Test {
 protected:
  // Every case starts from tables of its own.
  void SetUp() override { tables_ = Tables(); }

  // Loads `bytes` from a file; returns the error text, or "" on success.
  std::string Load(const std::string& bytes, platform::FileSystem& fs) {
    testing_support::WriteFile(dir_ / "Orvello.INI", bytes);
    try {
      LoadINIFile(dir_ / "Orvello.INI", tables_, fs);
      return "";
    } catch (const ENotValid& e) {
      return e.what();
    }
  }
  std::string Load(const std::string& bytes) { return Load(bytes, platform::RealFileSystem()); }

  testing_support::TempDir dir_;
  Tables tables_;
};

}  // namespace loader_test
