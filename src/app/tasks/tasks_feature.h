#pragma once
// The scheduled tasks: the task list page, the task editor page and the
// minute timer that runs the due tasks.
#include "app/app_services.h"
#include "app/description_builder.h"
#include "tasks/scheduled_tasks.h"

namespace vestrant {

class BackupFeature;

class TasksFeature {
 public:
  // The backup task runs the world backup.
  TasksFeature(AppServices& app, BackupFeature& backup);
  TasksFeature(const TasksFeature&) = delete;
  TasksFeature& operator=(const TasksFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, TasksFeature* self);

  void OnCreated() { tasks_.Scheduler().Start(); }

  ScheduledTasks& Tasks() { return tasks_; }

 private:
  ScheduledTasks tasks_;
};

}  // namespace vestrant
