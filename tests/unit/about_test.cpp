/*
 * Checks that the build's version holds only digits and dots, with exactly two dots, and that the
 * about text starts with the name and version, names its licence and runtime parts, and adds an
 * address line only when it is given one.
 */
#include "app/about.h"

#include <gtest/gtest.h>

#include "common/version.h"

using namespace torvane;

TEST(About, TheVersionAndWhatTheProgramHolds) {
    // The version is the project's, three numbers.
    Text version = TORVANE_VERSION;
    int dots = 0;
    for (char c : version) {
        EXPECT_TRUE(IsDigit(c) || c == '.') << version;
        dots += c == '.';
    }
    EXPECT_EQ(dots, 2) << version;

    Text about = AboutText("1.2.3", "");
    EXPECT_EQ(about.rfind("Torvane 1.2.3\r\n", 0), 0u) << about;
    for (const char* part : {"GPL 3.0，附 GCC 运行库例外", "MinGW-w64", "winpthreads", "licenses",
                             "ffmpeg、git 和 rclone 是另外下载的独立程序"})
        EXPECT_NE(about.find(part), Text::npos) << part;
    EXPECT_EQ(about.find("项目地址"), Text::npos) << "no address until the project has one";
    EXPECT_EQ(AboutText("1.2.3", "https://example.org/torvane"),
              about + "\r\n\r\n项目地址：https://example.org/torvane");
}
