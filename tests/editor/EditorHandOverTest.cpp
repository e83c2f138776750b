// Parameter news between the editor and the host when the host takes its time: a drag of more moves than any
// fixed queue holds between two of the host's calls still reaches the host as begin, newest value, end, and a
// burst of the host's automation inside one block reaches the knob as its newest value, as does a host value
// that follows a control change in the block.
#include "EditorWindowFixture.h"

namespace editor_e2e
{
namespace
{
TEST_F(EditorWindow, ADragOfThousandsOfMovesBetweenTwoHostCallsKeepsItsEnd)
{
  OpenEditor();
  mHost->MoveTo(151, 267);
  mHost->Press();
  // 3000 moves that each change the cutoff, all handled one by one before the host takes any of them.
  for (int i = 1; i <= 3000; ++i)
    mHost->MoveBriefly(151, 267 + (i % 2 ? 2 : 1) + (i % 600) / 20);
  mHost->Release();
  const double dragged = *mInstance->ParamValue(kCutoff);
  ASSERT_LT(dragged, 1.0) << "the drag moved the knob";

  qfhost::InputEventList in;
  qfhost::OutputEventList out;
  mInstance->FlushParams(in, out);
  std::vector<std::string> kinds;
  double told = -1.0;
  for (std::size_t i = 0; i < out.Size(); ++i)
  {
    const clap_event_header* h = out.Get(i);
    if (h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN) kinds.push_back("begin");
    if (h->type == CLAP_EVENT_PARAM_GESTURE_END) kinds.push_back("end");
    if (const auto* v = out.As<clap_event_param_value>(i, CLAP_EVENT_PARAM_VALUE))
    {
      kinds.push_back("value");
      told = v->value;
      EXPECT_EQ(v->header.flags, 0u) << "a user edit is recorded";
    }
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"begin", "value", "end"}));
  EXPECT_EQ(told, dragged) << "the host hears the newest value";
}

// What the host sends in one block reaches the knob as the parameter's newest value.
TEST_F(EditorWindow, TheNewestValueOfABlockReachesTheKnob)
{
  struct Case
  {
    const char* name;
    std::function<void(qfhost::InputEventList&)> send;
    double expected;
  };
  const std::vector<Case> cases = {
      {"automation-burst",
       [](qfhost::InputEventList& e)
       {
         for (uint32_t i = 0; i < 3000; ++i)
           e.AddParamValue(i / 6, kCutoff, 0.6 + 0.3 * ((i % 7) / 6.0));
         e.AddParamValue(511, kCutoff, 0.2);
       },
       0.2},
      {"host-value-after-control-change",
       [](qfhost::InputEventList& e)
       {
         e.AddMidi(10, 0, 0xB0, 74, 20);
         e.AddParamValue(300, kCutoff, 0.25);
       },
       0.25},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OpenEditor();
    ProcessWith(c.send, 512);
    EXPECT_NEAR(*mInstance->ParamValue(kCutoff), c.expected, 1e-3);

    qfrender::EditorPicture knob;
    knob.params = {{"cutoff frequency", Text(kCutoff)}};
    EXPECT_TRUE(Shows(knob, "editor-after-" + std::string(c.name) + ".png"))
        << "the knob shows " << Text(kCutoff);
  }
}
} // namespace
} // namespace editor_e2e
