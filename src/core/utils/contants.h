#pragma once
// The output page's enumerations and its built-in records: each made once, on first use, and
// never changed. Holders take copies (`kCutTaskArgs`) or shared references (the rest).
#include <QString>
#include <memory>

#include "core/metadata/material_models.h"
#include "core/provider/cut_task_list_args.h"

enum class OutputWorkMode { cutting, drawing };
enum class CutParameterType { normal, custom };
enum class OutputType {
    cutMode,
    popCutMode,
    cutPad,
    popCutPad,
    cutParameter,
    popCutParameter,
    cutLayers,
    cutAllParameter,
    cutPrint,
    resetAllLayersParam,
    updateSelectLayerMirror,
    updateSelectLayerCutArgs,
    updateSelectLayerMaterialSize,
    updateSelectLayerBrand,
    handleSelectLayer,
};

// "OutputWorkMode.cutting", "CutParameterType.custom", "OutputType.cutPad" and so on.
QString enumName(OutputWorkMode v);
QString enumName(CutParameterType v);
QString enumName(OutputType v);

using PatternPtr = std::shared_ptr<const PatternInfoModel>;
using MaterialInfoPtr = std::shared_ptr<const MaterialInfoModel>;
using MaterialSizePtr = std::shared_ptr<const MaterialSizeModel>;
using BrandPtr = std::shared_ptr<const BrandInfoModel>;

const CutTaskListArgs& kCutTaskArgs();

const PatternPtr& kCutMode();
const PatternPtr& kPrintCutMode();

const MaterialInfoPtr& kCutPad();
const MaterialSizePtr& kCutPadSize();
const MaterialSizePtr& kCutMaterialSize();

const BrandPtr& kCutBrand();
const BrandPtr& kHvnBrand();
const BrandPtr& kOtherBrand();

const MaterialInfoPtr& kNrvHvnCutMaterialType();
const MaterialInfoPtr& kNrvHvnPrintCutMaterialType();
const MaterialInfoPtr& kOtherCutMaterialType();
const MaterialInfoPtr& kOtherPrintCutMaterialType();
const MaterialInfoPtr& kPaintingMaterialType();
