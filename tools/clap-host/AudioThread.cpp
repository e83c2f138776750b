/*
 * Hands each task to one worker thread and blocks the caller until it has run, passing any
 * exception back through mError. mMutex guards mTask, mError and mStop; mWake wakes the worker and
 * mDone wakes the waiting caller.
 */
#include "AudioThread.h"

namespace qfhost
{

AudioThread::AudioThread() : mThread([this] { Loop(); }) {}

AudioThread::~AudioThread()
{
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mWake.notify_all();
  mThread.join();
}

void AudioThread::Run(const std::function<void()>& task)
{
  // A task issued on the audio thread itself runs directly, since waiting for the loop from inside
  // it would never end.
  if (std::this_thread::get_id() == mThread.get_id())
  {
    task();
    return;
  }
  std::unique_lock<std::mutex> lock(mMutex);
  mTask = &task;
  mError = nullptr;
  mWake.notify_all();
  mDone.wait(lock, [this] { return mTask == nullptr; });
  if (mError) std::rethrow_exception(mError);
}

void AudioThread::Loop()
{
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;)
  {
    mWake.wait(lock, [this] { return mStop || mTask != nullptr; });
    if (mTask)
    {
      const std::function<void()>* task = mTask;
      lock.unlock();
      std::exception_ptr error;
      try
      {
        (*task)();
      }
      catch (...)
      {
        error = std::current_exception();
      }
      lock.lock();
      mError = error;
      mTask = nullptr;
      mDone.notify_all();
    }
    else if (mStop)
      return;
  }
}

} // namespace qfhost
