// A job as its owner holds it: descriptor, context, the handle it got when added, and the
// release action that makes it ready.
#pragma once

#include "core/threads/JobTypes.h"

namespace QN::Jobs
{
class Job
{
public:
    Job() { Reset(); }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Restores the default descriptor and clears the context, the handle and the release action.
    void Reset();
    bool IsFinished() const;
    // Blocks on the job's slot when it was added with the blocking-wait flag, otherwise polls.
    void Wait() const;

    JobDescriptor descriptor;
    JobContext context;
    JobHandle handle;
    CompletionAction releaseAction;
    bool visited = false;
};
} // namespace QN::Jobs
