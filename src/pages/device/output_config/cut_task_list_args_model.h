#pragma once
// The cut parameter set of a task (defined in core so the output state and the cut queue hold it).
#include "core/provider/cut_task_list_args.h"
