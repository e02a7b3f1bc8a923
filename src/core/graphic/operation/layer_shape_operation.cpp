#include "core/graphic/operation/layer_shape_operation.h"

#include <QFuture>

QFuture<void> LayerShapeOperation::insertBasicShapeLayer(NVShape) { return QtFuture::makeReadyFuture(); }
