#pragma once
// The output page's cut parameters of one task (the cut queue's record type).
#include "core/provider/cut_task_list_args.h"
