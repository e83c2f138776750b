// A thread that runs the audio-thread calls of one instance, one task at a time, while the caller waits.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace qfhost
{

class AudioThread
{
public:
  AudioThread();
  ~AudioThread();
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;

  std::thread::id Id() const { return mThread.get_id(); }
  // Runs the task on the audio thread and returns when it is done; its exception passes on.
  void Run(const std::function<void()>& task);

private:
  void Loop();

  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mDone;
  const std::function<void()>* mTask = nullptr;
  std::exception_ptr mError;
  bool mStop = false;
  std::thread mThread;
};

} // namespace qfhost
