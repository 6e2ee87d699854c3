/*
 * Checks the text of the display report line by line. Each test fills a facts structure by hand,
 * so the result does not depend on the machine's graphics card, and compares the captured log with
 * the full expected list. The mode and colour depth come first; what follows depends on whether
 * the OpenGL flag is set. Values that are not known leave their line out instead of printing a
 * placeholder.
 */
#include "runtime/display_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "support/test_support.h"

namespace {

using Lines = std::vector<std::string>;

// The capture lives for one call, so a second report in the same test starts from an empty log.
Lines Report(const DisplayReportFacts& facts) {
  ReportLogCapture log;
  WriteDisplayReportOf(facts, 1);
  return log.Lines();
}

DisplayReportFacts::Device KnownDevice() {
  DisplayReportFacts::Device d;
  d.chip = "Radeon RX 580";
  d.memoryMB = 8192;
  d.driverName = "AMD";
  // The parts are printed with different padding: 23, 1, 4, 0 appears as 23.01.0004.0000.
  d.driverVersion[0] = 23, d.driverVersion[1] = 1, d.driverVersion[2] = 4, d.driverVersion[3] = 0;
  d.interfaceVersion = "4.6";
  d.maxTextureWidth = d.maxTextureHeight = 16384;
  d.maxBlendStages = 32;
  d.maxSimultaneousTextures = 192;
  d.accelerated = 1;
  return d;
}

// Converts expected text from code page 932 to UTF-8, the form in which it is compared with the
// log.
std::string Utf8(const char* sjis) { return Cp932ToUtf8(sjis); }

}  // namespace

TEST(DisplayReport, SoftwareBackEndWritesItsMemoryAndRefreshWhereKnown) {
  struct Case {
    bool windowed;
    // A figure of -1 means unknown, as does a refresh rate of 0. Known memory is printed with
    // three decimals, so 1024.5 becomes 1024.500MB.
    double total, free;
    unsigned refresh;
    Lines expected;
  };
  const Case cases[] = {
      {true, 4096, 1024.5, 60,
       {"Mode : Window", "Bpp : 16", "VRAM Total : 4096.000MB", "VRAM Free : 1024.500MB", "RR : 60"}},
      // A card whose driver publishes no memory, and an unknown refresh rate: both lines are left out.
      {false, -1, -1, 0, {"Mode : Fullscreen", "Bpp : 16"}},
      // One memory figure is never written alone.
      {true, 4096, -1, 75, {"Mode : Window", "Bpp : 16", "RR : 75"}},
  };
  for (const Case& c : cases) {
    DisplayReportFacts f;
    f.windowed = c.windowed;
    f.bpp = 16;
    f.vramTotalMB = c.total;
    f.vramFreeMB = c.free;
    f.refreshRate = c.refresh;
    EXPECT_EQ(Report(f), c.expected) << c.total << " " << c.refresh;
  }
}

TEST(DisplayReport, OpenGlBackEndWritesTheDiagnosticPartPerDisplay) {
  DisplayReportFacts f;
  f.bpp = 32;
  f.openGl = true;
  f.refreshRate = 60;  // the software back end's line: not written here
  f.apiVersion = "OpenGL 4.6 (Compatibility Profile) Mesa 23.1.4";
  f.textureMemoryMB = 7000;
  f.devices = {KnownDevice(), KnownDevice()};
  // The two devices differ only in this flag, which decides the mark on both the DirectDraw and
  // the Direct3D line.
  f.devices[1].accelerated = 0;
  auto device = [](const char* number, const char* accelerated) {
    return Lines{Utf8(number),
                 "Destination : Radeon RX 580",
                 "VRAM : 8192.0 MB",
                 "Driver : AMD 23.01.0004.0000",
                 "DDI : 4.6",
                 "TextureMaxSize : (16384,16384)",
                 "TextureMaxBlend : (32,192)",
                 Utf8("DirectDraw : ") + Utf8(accelerated),
                 Utf8("Direct3D : ") + Utf8(accelerated)};
  };
  Lines expected = {"Mode : Window", "Bpp : 32", "OpenGL 4.6 (Compatibility Profile) Mesa 23.1.4",
                    "TextureMem : 7000MB"};
  // Device blocks follow the common lines in list order and are numbered from 0.
  for (const Lines& block : {device("---デバイス0", "○"), device("---デバイス1", "×")})
    expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(Report(f), expected);
}

TEST(DisplayReport, OpenGlValuesTheDriverDoesNotTellAreLeftOut) {
  DisplayReportFacts f;
  f.bpp = 32;
  f.openGl = true;
  f.devices.resize(1);  // nothing known of it
  // Even a device with nothing known keeps its heading, so the numbering still shows how many
  // there are. The window mode was not set here and is the default.
  EXPECT_EQ(Report(f), (Lines{"Mode : Window", "Bpp : 32", Utf8("---デバイス0")}));
  // A driver text longer than a report value is cut at 99 characters.
  f.devices[0].chip = std::string(150, 'c');
  Lines lines = Report(f);
  // Three lines as before plus the chip name. The limit of 99 applies to the value alone, not to
  // the label in front of it.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "Destination : " + std::string(99, 'c'));
}
