/*
 * Checks the two hand-over structures that carry parameter traffic from one thread to another.
 * ParamNotificationQueue holds gesture begins, gesture ends and values. It merges waiting values
 * for the same parameter into its newest one, but never across a gesture mark, and Drain hands
 * each entry out once. LatestParamValues keeps one pending value and flag word per index, and
 * Drain hands them out in index order. Forget drops a pending value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iplug/IPlugParamHandOver.h"

using iplug::LatestParamValues;
using iplug::ParamNotification;
using iplug::ParamNotificationQueue;

namespace
{
ParamNotification Begin(int idx)
{
  ParamNotification n;
  n.kind = ParamNotification::kGestureBegin;
  n.idx = idx;
  return n;
}

ParamNotification End(int idx)
{
  ParamNotification n;
  n.kind = ParamNotification::kGestureEnd;
  n.idx = idx;
  return n;
}

// Leaves kind at its default, which Drained and the expected strings treat as a value
// notification.
ParamNotification Value(int idx, double value)
{
  ParamNotification n;
  n.idx = idx;
  n.value = value;
  return n;
}

// "b2", "v2=0.5", "e2".
std::vector<std::string> Drained(ParamNotificationQueue& queue)
{
  std::vector<std::string> out;
  queue.Drain(
      [&](const ParamNotification& n)
      {
        const std::string idx = std::to_string(n.idx);
        if (n.kind == ParamNotification::kGestureBegin) out.push_back("b" + idx);
        if (n.kind == ParamNotification::kGestureEnd) out.push_back("e" + idx);
        if (n.kind == ParamNotification::kValue)
        {
          char text[32];
          std::snprintf(text, sizeof text, "v%s=%g", idx.c_str(), n.value);
          out.push_back(text);
        }
      });
  return out;
}

using Strings = std::vector<std::string>;
} // namespace

TEST(ParamNotificationQueue, WaitingValuesMergeIntoTheNewestButNeverAcrossAGestureMark)
{
  struct Case
  {
    const char* name;
    std::vector<ParamNotification> pushed;
    Strings expected;
  } cases[] = {
      {"one drag", {Begin(2), Value(2, 0.1), Value(2, 0.2), Value(2, 0.3), End(2)}, {"b2", "v2=0.3", "e2"}},
      {"two drags",
       {Begin(2), Value(2, 0.1), Value(2, 0.2), End(2), Begin(2), Value(2, 0.7), Value(2, 0.8), End(2)},
       {"b2", "v2=0.2", "e2", "b2", "v2=0.8", "e2"}},
      {"a value after the end stays after it",
       {Begin(1), Value(1, 0.5), End(1), Value(1, 1)},
       {"b1", "v1=0.5", "e1", "v1=1"}},
      {"two parameters keep their places",
       {Begin(2), Value(2, 0.1), Value(3, 0.4), Value(2, 0.2), Value(3, 0.5), End(2)},
       {"b2", "v2=0.2", "v3=0.5", "e2"}},
      {"values without a gesture", {Value(4, 0), Value(4, 1), Value(4, 0)}, {"v4=0"}},
  };
  for (const Case& c : cases)
  {
    ParamNotificationQueue queue;
    for (const ParamNotification& n : c.pushed)
      queue.Push(n);
    EXPECT_EQ(Drained(queue), c.expected) << c.name;
    // A second drain must come back empty, which shows that Drain removes what it delivers.
    EXPECT_TRUE(Drained(queue).empty()) << c.name << ": delivered once";
  }
}

TEST(ParamNotificationQueue, AGestureLongerThanAnyFixedQueueKeepsItsEnd)
{
  // The queue is built with 4, yet 1000 gestures of 103 pushes each must all keep their begin and
  // end marks.
  ParamNotificationQueue queue(4);
  for (int g = 0; g < 1000; ++g)
  {
    queue.Push(Begin(g % 5));
    for (int i = 0; i <= 100; ++i)
      queue.Push(Value(g % 5, i / 100.0));
    queue.Push(End(g % 5));
  }
  const Strings out = Drained(queue);
  // Each gesture leaves three tokens: 1000 * 3 = 3000. The merged value is the last one pushed, i
  // = 100, which is 1.0.
  ASSERT_EQ(out.size(), 3000u);
  for (size_t i = 0; i < out.size(); i += 3)
  {
    // Gestures cycle through indices 0 to 4, so entry i belongs to parameter (i / 3) % 5.
    const std::string idx = std::to_string((i / 3) % 5);
    EXPECT_EQ(out[i], "b" + idx);
    EXPECT_EQ(out[i + 1], "v" + idx + "=1");
    EXPECT_EQ(out[i + 2], "e" + idx);
  }
}

TEST(ParamNotificationQueue, WhatComesAfterADrainWaitsForTheNext)
{
  ParamNotificationQueue queue;
  queue.Push(Begin(2));
  queue.Push(Value(2, 0.25));
  EXPECT_EQ(Drained(queue), (Strings{"b2", "v2=0.25"}));
  queue.Push(Value(2, 0.5));
  queue.Push(Value(2, 0.75));
  queue.Push(End(2));
  // 0.25 was already drained, so 0.5 and 0.75 merge with each other but not with it.
  EXPECT_EQ(Drained(queue), (Strings{"v2=0.75", "e2"})) << "a delivered value is not merged into";
}

TEST(LatestParamValues, EachChangedParameterOnceWithItsNewestValueInIndexOrder)
{
  // Sized for indices 0 to 3, so Store and Forget ignore 4 and -1.
  LatestParamValues values(4);
  values.Store(3, 0.1);
  values.Store(1, 0.2, 7);
  values.Store(3, 0.9);
  values.Store(4, 1.0);  // out of range: ignored
  values.Store(-1, 1.0); // likewise
  std::vector<std::tuple<int, double, uint32_t>> out;
  const auto collect = [&](int idx, double v, uint32_t flags) { out.emplace_back(idx, v, flags); };
  values.Drain(collect);
  // Index 3 was stored twice and comes out once with 0.9. The flag word is 0 unless one is passed,
  // as 7 is for index 1.
  EXPECT_EQ(out, (std::vector<std::tuple<int, double, uint32_t>>{{1, 0.2, 7u}, {3, 0.9, 0u}}));
  out.clear();
  values.Drain(collect);
  EXPECT_TRUE(out.empty());

  // A forgotten value is not handed out; a value stored after it is.
  values.Store(0, 0.3);
  values.Store(2, 0.4);
  values.Forget(2);
  values.Forget(0);
  // Storing after a Forget makes the index pending again with the new value.
  values.Store(0, 0.5);
  values.Forget(4); // out of range: ignored
  values.Drain(collect);
  EXPECT_EQ(out, (std::vector<std::tuple<int, double, uint32_t>>{{0, 0.5, 0u}}));
}
