#pragma once
// The material records live with the core metadata: the output state and the calibration pages read them.
#include "core/metadata/pattern_info_model.h"
