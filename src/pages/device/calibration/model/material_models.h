#pragma once
// The material records live with the core metadata: the output state and the calibration pages read them.
#include "core/metadata/material_models.h"
