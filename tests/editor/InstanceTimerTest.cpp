// The instance's 20 ms tick in the kinds of host that deliver it differently: a host without timer-support
// (the tick comes from a timerfd in the host's main loop) and a host that refuses timer and descriptor
// registrations while the plug-in's init runs. In both the editor follows the host's parameter changes and
// the playing signal, and nothing is left behind.
#include "EditorWindowFixture.h"

namespace editor_e2e
{
namespace
{
size_t CountTimerFds()
{
  size_t n = 0;
  for (const std::string& target : OpenDescriptors())
    n += target == "anon_inode:[timerfd]";
  return n;
}

class InstanceTimer : public EditorWindow
{
protected:
  // Blocks of the host's playing signal, with the host's main loop running between them.
  void Play(double level, int blocks, const qfhost::InputEventList* events = nullptr)
  {
    qfhost::AudioPortBuffer in(2, 512, qfhost::SampleSize::k32);
    qfhost::AudioPortBuffer out(2, 512, qfhost::SampleSize::k32);
    for (int b = 0; b < blocks; ++b)
    {
      for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 512; ++i)
          in.Set(c, i, level * std::sin(0.0573 * (b * 512 + i)));
      mInstance->Process(512, in, out, b == 0 ? events : nullptr);
      mHost->Pump(10);
    }
  }

  // The editor follows a host parameter change (a block's event) and the needle follows a playing signal.
  void ExpectTheEditorFollowsTheHost(const std::string& name)
  {
    EXPECT_TRUE(Shows({}, name + "-at-rest.png"));

    qfhost::InputEventList events;
    events.AddParamValue(0, kCutoff, 0.25);
    Play(0.0, 3, &events);
    qfrender::EditorPicture knob;
    knob.params = {{"cutoff frequency", Text(kCutoff)}};
    EXPECT_TRUE(Shows(knob, name + "-cutoff-from-the-host.png")) << "the knob shows the host's value";

    Play(0.5, 40);
    EXPECT_TRUE(Shows(knob, name + "-playing.png", false)) << "the needle moved";
  }
};

TEST_F(InstanceTimer, WithoutTimerSupportATimerFdTicksTheEditorAndGoesAtDestroy)
{
  qfhost::InstanceOptions options;
  options.hiddenExtensions = {CLAP_EXT_TIMER_SUPPORT};
  Load(QF_PLUGIN_BUNDLE, options);
  const size_t baseline = OpenDescriptors().size();
  ASSERT_TRUE(mHost->Open());
  EXPECT_TRUE(mInstance->Host().Timers().empty());
  EXPECT_EQ(CountTimerFds(), 1u);
  EXPECT_EQ(mInstance->Host().Fds().size(), 2u) << "the timerfd and the editor's X connection";

  ExpectTheEditorFollowsTheHost("timerfd");

  mHost->Close();
  EXPECT_EQ(mInstance->Host().Fds().size(), 1u) << "the tick runs on while the editor is closed";
  mInstance->Destroy();
  EXPECT_TRUE(mInstance->Host().Fds().empty()) << "nothing left registered";
  EXPECT_EQ(CountTimerFds(), 0u);
  EXPECT_EQ(OpenDescriptors().size(), baseline) << "nothing left open";
}

TEST_F(InstanceTimer, AHostThatRefusesRegistrationsDuringInitGetsThemAfterwards)
{
  for (const bool guiFirst : {false, true})
  {
    SCOPED_TRACE(guiFirst ? "the editor opened before the host's callback" : "the host's callback first");
    qfhost::InstanceOptions options;
    options.refuseRegistrationInInit = true;
    Load(QF_PLUGIN_BUNDLE, options);
    qfhost::HostContext& host = mInstance->Host();
    EXPECT_TRUE(host.Calls().refusedInInit.empty()) << "the plug-in asked for nothing during init";
    EXPECT_TRUE(host.Timers().empty());
    EXPECT_TRUE(host.CallbackPending());
    if (!guiFirst) mInstance->RunMainThreadCallbacks();
    ASSERT_TRUE(mHost->Open());
    ASSERT_EQ(host.Timers().size(), 1u);
    EXPECT_EQ(host.Timers()[0].periodMs, 20u);
    EXPECT_FALSE(host.CallbackPending());
    EXPECT_EQ(CountTimerFds(), 0u) << "the host's timer, no timerfd";

    ExpectTheEditorFollowsTheHost(guiFirst ? "refusing-host-gui-first" : "refusing-host");
    EXPECT_EQ(host.Timers().size(), 1u) << "registered once";
    EXPECT_TRUE(host.Calls().refusedInInit.empty());

    mHost->Close();
    mInstance->Destroy();
    EXPECT_TRUE(host.Timers().empty());
    mHost.reset();
    mInstance.reset();
  }
}
} // namespace
} // namespace editor_e2e
