// The editor's opening and closing as the plug-in's delegate runs them, and the values it hands over.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace editor_test
{
namespace
{
// Records, in order, each hook the editor runs: making the graphics, laying out, and closing,
// noting whether an editor still existed at the close.
class RecordingDelegate : public TestDelegate
{
public:
  RecordingDelegate()
  {
    mMakeGraphicsFunc = [this]()
    {
      events.push_back("make");
      // The last argument is the draw scale that the editor starts with.
      return new IGraphics(*this, 200, 100, 30, 1.f);
    };
    mLayoutFunc = [this](IGraphics* g)
    {
      events.push_back("layout");
      // Control 0 is bound to kList and control 1 to kFrequency, and the checks below read them by
      // those indices.
      g->AttachControl(new ProbeControl(IRECT(0, 0, 50, 50), kList));
      g->AttachControl(new ProbeControl(IRECT(60, 0, 100, 50), kFrequency));
    };
  }
  void OnUIClose() override { events.push_back(GetUI() ? "close with editor" : "close without editor"); }
  std::vector<std::string> events;
};

TEST(EditorDelegate, OpeningRunsTheClosingSequenceThenTheHooksThenHandsOverEveryValue)
{
  RecordingDelegate dlg;
  // kList has three states (0 to 2), so 2.0 is 1.0 when normalized, which is the value control 0
  // receives at opening.
  dlg.GetParam(kList)->Set(2.0);
  ASSERT_TRUE(dlg.CreateEditor(false));
  ASSERT_TRUE(dlg.LayoutEditor());
  // The second call still succeeds, but the hook is not run again, so "layout" is recorded once.
  ASSERT_TRUE(dlg.LayoutEditor()) << "the layout runs once per opening";
  // CreateEditor runs the close hook first, while no editor exists yet, and only then makes the
  // graphics and lays them out.
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"close without editor", "make", "layout"}));
  EXPECT_EQ(dlg.GetUI()->GetControl(0)->GetValue(), 1.0);
  EXPECT_EQ(dlg.GetUI()->GetControl(1)->GetValue(), dlg.GetParam(kFrequency)->GetNormalized());

  // A delegate value reaches the bound control whether the last flag is true or false.
  dlg.SendParameterValueFromDelegate(kList, 0.5, true);
  EXPECT_EQ(dlg.GetUI()->GetControl(0)->GetValue(), 0.5);
  dlg.SendParameterValueFromDelegate(kList, 0.0, false);
  EXPECT_EQ(dlg.GetUI()->GetControl(0)->GetValue(), 0.0);
}

TEST(EditorDelegate, ASecondOpeningRestoresTheLastSizeAndScaleOfThisInstance)
{
  RecordingDelegate dlg;
  ASSERT_TRUE(dlg.CreateEditor(false));
  dlg.GetUI()->Resize(200, 100, 1.75f);
  dlg.CloseEditor();
  EXPECT_EQ(dlg.GetUI(), nullptr);
  EXPECT_EQ(dlg.events.back(), "close with editor");
  ASSERT_TRUE(dlg.CreateEditor(false));
  EXPECT_EQ(dlg.GetUI()->GetDrawScale(), 1.75f);
}

TEST(EditorDelegate, NoEditorWithoutAMakeGraphicsHookOrADisplayConnection)
{
  TestDelegate bare;
  EXPECT_FALSE(bare.CreateEditor(false));
  RecordingDelegate dlg;
  // A plain editor has no platform window to connect.
  EXPECT_FALSE(dlg.CreateEditor(true));
  EXPECT_EQ(dlg.GetUI(), nullptr);
  dlg.SendParameterValueFromDelegate(kList, 1.0, true);
  dlg.CloseEditor();
}
} // namespace
} // namespace editor_test
