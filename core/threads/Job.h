// A job as its owner holds it: descriptor, context, the handle it got when added, the jobs and
// handles it waits for, the jobs that wait for it, actions to run when it starts and finishes,
// and the release action that makes it ready.
#pragma once

#include "core/threads/JobTypes.h"

#include <cstddef>
#include <vector>

namespace QN::Jobs
{
class Job
{
public:
    // One thing a job waits for: another job (submitted with it or before) or a bare handle.
    struct Dependency
    {
        Job* job = nullptr;
        JobHandle handle;
    };

    Job() { Reset(); }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Restores the default descriptor and clears the context, the handle, every list and the
    // release action.
    void Reset();
    bool IsFinished() const;
    // Blocks on the job's slot when it was added with the blocking-wait flag, otherwise polls.
    void Wait() const;

    // This job becomes ready only after `other` has finished.
    void AddDependency(Job* other);
    void AddDependency(const JobHandle& handle);
    void AddStartAction(const CompletionAction& action) { m_startActions.push_back(action); }
    void AddFinishAction(const CompletionAction& action) { m_finishActions.push_back(action); }

    const std::vector<Dependency>& GetDependencies() const { return m_dependencies; }
    const std::vector<Job*>& GetDependents() const { return m_dependents; }
    const std::vector<CompletionAction>& GetStartActions() const { return m_startActions; }
    const std::vector<CompletionAction>& GetFinishActions() const { return m_finishActions; }

    // Returns the index of a finished job, polling until one is; -1 for an empty array.
    static int WaitAny(Job* const* jobs, size_t count);
    static void WaitAll(Job* const* jobs, size_t count);

    JobDescriptor descriptor;
    JobContext context;
    JobHandle handle;
    CompletionAction releaseAction;
    bool visited = false;

private:
    std::vector<Dependency> m_dependencies;
    std::vector<Job*> m_dependents;
    std::vector<CompletionAction> m_startActions;
    std::vector<CompletionAction> m_finishActions;
};
} // namespace QN::Jobs
