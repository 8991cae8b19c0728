// The output plug-in list and the recommended screening angles.
#include <gtest/gtest.h>

#include "OutputPluginManager.h"
#include "RecommendedAngles.h"
#include "TestSupport.h"

namespace {

// Loading twice must leave four entries, not eight. The order is fixed too, since the names are
// compared by position.
TEST(OutputPluginManager, HoldsTheFixedPluginsOnce) {
  COutputPluginManager plugins;
  EXPECT_TRUE(plugins.GetPlugins().IsEmpty());
  plugins.LoadPluginsData();
  plugins.LoadPluginsData();
  ASSERT_EQ(plugins.GetPlugins().GetCount(), 4u);
  const char* names[] = {"Z-PDFXM", "Z-PDF", "Z-TONE", "JPEG"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(plugins.GetPlugins().Item(i)->GetData()->m_name, names[i]);
    EXPECT_EQ(plugins.GetPlugins().Item(i)->GetData()->m_id, -1);
  }
}

// A condition is matched on the whole part of its frequency, so 133.5 answers a request for 133. A
// missing WTS does not count as 0, and an empty frequency matches nothing here. "condition" in
// lower case is skipped, while Angle matches in any case.
const char kAngles[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<RecommendedAngles>
  <Condition FrequencyLPI="133" WTS="0"><Angle Value="15"/><Angle Value="75"/></Condition>
  <Condition FrequencyLPI="150" WTS="0"><Angle Value="7.5"/></Condition>
  <Condition FrequencyLPI="133.5" WTS="0"><angle Value="22,5"/><ANGLE Value="x"/><Angle/><Other Value="3"/></Condition>
  <Condition FrequencyLPI="133" WTS="1"><Angle Value="18.4"/></Condition>
  <Condition FrequencyLPI="133"><Angle Value="1"/></Condition>
  <Condition FrequencyLPI="" WTS="0"><Angle Value="2"/></Condition>
  <condition FrequencyLPI="133" WTS="0"><Angle Value="3"/></condition>
</RecommendedAngles>)";

TEST(RecommendedAngles, CollectsTheAnglesOfEveryMatchingCondition) {
  ScratchFolder folder;
  const wxString path = folder.Write("RecommendedScreeningAngles.xml", kAngles);
  CRecommendedAngles angles;
  EXPECT_EQ(angles.GetCount(), 0);
  // The 133 condition gives two angles and the 133.5 one gives three. "x" and the absent Value are
  // kept as 0 rather than dropped, and the Other element is not counted.
  ASSERT_EQ(angles.LoadFile(path, 133, 0), 5);
  const double expected[] = {15, 75, 22.5, 0, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(angles.GetItem(i)->m_angle, expected[i]) << i;
    EXPECT_EQ(angles.GetItem(i)->m_frequencyLPI, 133);
    EXPECT_EQ(angles.GetItem(i)->m_screeningAlgorithm, 0);
  }
  EXPECT_EQ(angles.GetItem(5), nullptr);
  EXPECT_EQ(angles.GetItem(-1), nullptr);
  // Each load replaces the earlier list, so item 0 is now the single WTS 1 angle.
  EXPECT_EQ(angles.LoadFile(path, 133, 1), 1);
  EXPECT_DOUBLE_EQ(angles.GetItem(0)->m_angle, 18.4);
  EXPECT_EQ(angles.LoadFile(path, 100, 0), 0);
}

TEST(RecommendedAngles, BadFiles) {
  ScratchFolder folder;
  LogCapture log;
  CRecommendedAngles angles;
  ASSERT_EQ(angles.LoadFile(folder.Write("good.xml", kAngles), 150, 0), 1);
  EXPECT_EQ(angles.LoadFile(folder.File("missing.xml"), 150, 0), -1);
  // A failed load also drops the angle that the good file had given.
  EXPECT_EQ(angles.GetCount(), 0);
  EXPECT_EQ(angles.LoadFile(folder.Write("bad.xml", "<RecommendedAngles><Condition"), 150, 0), -1);
  // A readable file with another root gives 0 matches; -1 is kept for files that do not parse.
  EXPECT_EQ(angles.LoadFile(folder.Write("other.xml", "<Angles><Condition FrequencyLPI='150' WTS='0'><Angle Value='1'/></Condition></Angles>"), 150, 0), 0);
}

}  // namespace
