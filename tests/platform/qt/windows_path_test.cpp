// Windows paths mapped onto the host for the embedded browser.
#include "platform/qt/WindowsPath.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// The strings are UTF-8. `driveC` is the host folder that stands for the root of C:, and `host` is
// the path expected back.
struct HostCase {
  const char* name;  // the case's name in the test list
  const char* path;
  const char* driveC;
  const char* host;
};

// Googletest finds this by argument lookup and uses it to describe a case, in place of a dump of
// the structure's bytes.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.path << " with C: at " << c.driveC; }

class ViewerHostPathTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(ViewerHostPathTest, MapsDriveCAndBackslashes) {
  const HostCase& c = GetParam();
  // The result is compared as UTF-8 bytes, so the two bytes of the non-ASCII name have to come
  // back unchanged.
  EXPECT_EQ(platform::HostPath(QString::fromUtf8(c.path), QString::fromUtf8(c.driveC)).toStdString(), c.host);
}

// The drive folder and the rest are joined by exactly one slash: "/home/ann" and "/home/ann/" give
// the same path, and "/" gives "/Data", not "//Data". Only a leading C:, in either case, is
// replaced; elsewhere just the backslashes turn. The generated names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Paths, ViewerHostPathTest,
    ::testing::Values(
        HostCase{"DriveC", "C:\\Data\\Brisvane\\a.htm", "/home/ann", "/home/ann/Data/Brisvane/a.htm"},
        HostCase{"LowerCaseDrive", "c:\\Data\\Brisvane\\a.htm", "/home/ann", "/home/ann/Data/Brisvane/a.htm"},
        HostCase{"FolderOnly", "C:\\Data\\Brisvane\\", "/home/ann", "/home/ann/Data/Brisvane/"},
        HostCase{"DriveFolderWithSlash", "C:\\Data\\Brisvane\\a.htm", "/home/ann/", "/home/ann/Data/Brisvane/a.htm"},
        HostCase{"DriveFolderIsRoot", "C:\\Data\\Brisvane\\a.htm", "/", "/Data/Brisvane/a.htm"},
        HostCase{"SubfolderAndBlank", "C:\\Data\\Brisvane\\sub\\b c.htm", "/srv/x", "/srv/x/Data/Brisvane/sub/b c.htm"},
        HostCase{"NonAsciiName", "C:\\Data\\Brisvane\\\xd0\x9f.htm", "/h", "/h/Data/Brisvane/\xd0\x9f.htm"},
        HostCase{"OtherDriveKept", "D:\\Data\\a.htm", "/home/ann", "D:/Data/a.htm"},
        HostCase{"DriveNotAtStart", "Data\\C:\\a.htm", "/home/ann", "Data/C:/a.htm"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

TEST(ViewerDriveCFolderTest, EnvironmentVariableOverridesTheHomeFolder) {
  qputenv(platform::kDriveCVariable, "/srv/brisvane");
  EXPECT_EQ(platform::DriveCFolder(), QStringLiteral("/srv/brisvane"));

  // A variable that is set but empty counts as not set, so the home folder is used.
  qputenv(platform::kDriveCVariable, "");
  EXPECT_EQ(platform::DriveCFolder(), QDir::homePath());

  qunsetenv(platform::kDriveCVariable);
  EXPECT_EQ(platform::DriveCFolder(), QDir::homePath());
}

// Characters that mean something in a URL stay part of the file name.
TEST(ViewerHostFileUrlTest, IsAFileUrlOfTheMappedPath) {
  qputenv(platform::kDriveCVariable, "/srv/brisvane");

  // Parsed as URL text, '#' would start a fragment, '?' a query, and "%20" would become a blank.
  // Getting the same name back from toLocalFile shows that none of this happened.
  const QUrl url = platform::HostFileUrl(QStringLiteral("C:\\Data\\Brisvane\\a#1?b%20c.htm"));

  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.toLocalFile(), QStringLiteral("/srv/brisvane/Data/Brisvane/a#1?b%20c.htm"));
  // The environment belongs to the whole process, so the variable is removed for the tests that
  // follow.
  qunsetenv(platform::kDriveCVariable);
}

}  // namespace
