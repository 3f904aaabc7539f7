// Tasks posted to the UI thread from other threads.

#include <deque>
#include <mutex>
#include <utility>

#include "zo/ui/native_event_loop.h"

namespace zo::ui {
namespace {

struct TaskQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  std::function<void()> notifier;
};

TaskQueue& Queue() {
  static TaskQueue* queue = new TaskQueue;  // never destroyed: posts may come late
  return *queue;
}

}  // namespace

void PostToUiThread(std::function<void()> task) {
  if (!task) return;
  TaskQueue& q = Queue();
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.tasks.push_back(std::move(task));
    notify = q.notifier;
  }
  if (notify) notify();
}

std::size_t RunPostedUiTasks() {
  TaskQueue& q = Queue();
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    batch.swap(q.tasks);
  }
  for (std::function<void()>& task : batch) task();
  return batch.size();
}

void SetUiTaskNotifier(std::function<void()> notifier) {
  TaskQueue& q = Queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.notifier = std::move(notifier);
}

}  // namespace zo::ui
