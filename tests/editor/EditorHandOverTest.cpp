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

TEST_F(EditorWindow, ABurstOfAutomationInOneBlockReachesTheKnobAsItsNewestValue)
{
  OpenEditor();
  qfhost::AudioPortBuffer in(2, 512, qfhost::SampleSize::k32);
  qfhost::AudioPortBuffer out(2, 512, qfhost::SampleSize::k32);
  qfhost::InputEventList events;
  for (uint32_t i = 0; i < 3000; ++i)
    events.AddParamValue(i / 6, kCutoff, 0.6 + 0.3 * ((i % 7) / 6.0));
  events.AddParamValue(511, kCutoff, 0.2);
  mInstance->Process(512, in, out, &events);
  EXPECT_NEAR(*mInstance->ParamValue(kCutoff), 0.2, 1e-9);

  qfrender::EditorPicture knob;
  knob.params = {{"cutoff frequency", Text(kCutoff)}};
  EXPECT_TRUE(Shows(knob, "editor-after-automation-burst.png")) << "the knob shows " << Text(kCutoff);
}
TEST_F(EditorWindow, AHostValueAfterAControlChangeInOneBlockReachesTheKnob)
{
  OpenEditor();
  qfhost::AudioPortBuffer in(2, 512, qfhost::SampleSize::k32);
  qfhost::AudioPortBuffer out(2, 512, qfhost::SampleSize::k32);
  qfhost::InputEventList events;
  events.AddMidi(10, 0, 0xB0, 74, 20);
  events.AddParamValue(300, kCutoff, 0.25);
  mInstance->Process(512, in, out, &events);
  EXPECT_NEAR(*mInstance->ParamValue(kCutoff), 0.25, 1e-3);

  qfrender::EditorPicture knob;
  knob.params = {{"cutoff frequency", Text(kCutoff)}};
  EXPECT_TRUE(Shows(knob, "editor-host-value-after-control-change.png")) << "the knob shows " << Text(kCutoff);
}
} // namespace
} // namespace editor_e2e
