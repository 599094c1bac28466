#pragma once
#include "PMTypes.h"

/// The names of the style-attribute codes, one per node of the attribute-code tree, named after the
/// node's label (qualified by its group where several nodes share a label). The numbers are stored in
/// package data and never change; some look unordered (the object effects) and stay so.
namespace AttributeCodes {

// Object (page-item) style; the root is also the master switch of the image and graphic-frame passes.
constexpr int32 kObjectStyle = 0;
constexpr int32 kNativeIDObjectStyle = 66;

constexpr int32 kStrokeSettings = 1;
constexpr int32 kStrokeColor = 2;
constexpr int32 kStrokeTint = 3;
constexpr int32 kStrokeOverprint = 4;
constexpr int32 kStrokeWeight = 5;
constexpr int32 kStrokeCapJoinMiter = 6;
constexpr int32 kStrokeLineTypeStartEnd = 7;
constexpr int32 kStrokeCornerEffects = 8;
constexpr int32 kStrokeGapColorTintOverprint = 10;
constexpr int32 kStrokeAlignment = 11;
constexpr int32 kStrokeGradient = 12;

constexpr int32 kStrokeEffects = 360;
constexpr int32 kStrokeTransparency = 361;
constexpr int32 kStrokeDropShadow = 362;
constexpr int32 kStrokeInnerShadow = 363;
constexpr int32 kStrokeOuterGlow = 364;
constexpr int32 kStrokeInnerGlow = 365;
constexpr int32 kStrokeBevelAndEmboss = 366;
constexpr int32 kStrokeSatin = 367;
constexpr int32 kStrokeFeather = 368;
constexpr int32 kStrokeDirectionalFeather = 369;
constexpr int32 kStrokeGradientFeather = 370;

constexpr int32 kFillSettings = 20;
constexpr int32 kFillColor = 21;
constexpr int32 kFillTint = 22;
constexpr int32 kFillOverprint = 23;
constexpr int32 kFillGradient = 24;

constexpr int32 kFillEffects = 400;
constexpr int32 kFillTransparency = 401;
constexpr int32 kFillDropShadow = 402;
constexpr int32 kFillInnerShadow = 403;
constexpr int32 kFillOuterGlow = 404;
constexpr int32 kFillInnerGlow = 405;
constexpr int32 kFillBevelAndEmboss = 406;
constexpr int32 kFillSatin = 407;
constexpr int32 kFillFeather = 408;
constexpr int32 kFillDirectionalFeather = 409;
constexpr int32 kFillGradientFeather = 410;

constexpr int32 kNonprinting = 30;

constexpr int32 kInteractiveSettings = 33;
constexpr int32 kInteractiveAnimation = 34;
constexpr int32 kInteractiveMedia = 36;

// The effects on the whole object keep their historical numbers.
constexpr int32 kObjectEffects = 40;
constexpr int32 kObjectTransparency = 43;
constexpr int32 kObjectDropShadow = 41;
constexpr int32 kObjectInnerShadow = 39;
constexpr int32 kObjectOuterGlow = 44;
constexpr int32 kObjectInnerGlow = 45;
constexpr int32 kObjectBevelAndEmboss = 46;
constexpr int32 kObjectSatin = 47;
constexpr int32 kObjectFeather = 42;
constexpr int32 kObjectDirectionalFeather = 48;
constexpr int32 kObjectGradientFeather = 49;

constexpr int32 kFrameFitting = 320;

constexpr int32 kShape = 340;
constexpr int32 kGeometry = 341;
constexpr int32 kRotate = 342;
constexpr int32 kShear = 343;
constexpr int32 kMatchSize = 344;
constexpr int32 kVeltraneComponents = 345;

constexpr int32 kTextFrameOptions = 500;
constexpr int32 kInsetSpacing = 501;
constexpr int32 kIgnoreTextWrap = 503;
constexpr int32 kVerticalJustification = 505;
constexpr int32 kBaselineGrid = 506;
constexpr int32 kAutoSizing = 507;
constexpr int32 kFootnotes = 508;

constexpr int32 kFrameHeight = 550;
constexpr int32 kMatchNumberOfLines = 551;
constexpr int32 kFirstBaseline = 552;
constexpr int32 kMatchHeight = 553;

constexpr int32 kFrameWidth = 300;
constexpr int32 kMatchResizeBehavior = 311;
constexpr int32 kMatchWidthOfColumns = 301;
constexpr int32 kMatchNumberOfColumns = 310;
constexpr int32 kMatchWidthOfGutter = 302;
constexpr int32 kMatchWidth = 303;

constexpr int32 kTextWrap = 60;
constexpr int32 kObjectConstraints = 420;

constexpr int32 kObjectExportOptions = 601;
constexpr int32 kAltText = 602;
constexpr int32 kTaggedPDF = 603;
constexpr int32 kEPUBAndHTML = 604;

// Text style of selected text; the four text groups pair with those of text in tables.
constexpr int32 kTextStyle = 70;
constexpr int32 kParagraphStyles = 71;
constexpr int32 kParagraphSettings = 73;
constexpr int32 kCharacterStyles = 72;
constexpr int32 kCharacterSettings = 74;

constexpr int32 kTextEffects = 430;
constexpr int32 kTextTransparency = 431;
constexpr int32 kTextDropShadow = 432;
constexpr int32 kTextInnerShadow = 433;
constexpr int32 kTextOuterGlow = 434;
constexpr int32 kTextInnerGlow = 435;
constexpr int32 kTextBevelAndEmboss = 436;
constexpr int32 kTextSatin = 437;
constexpr int32 kTextFeather = 438;
constexpr int32 kTextDirectionalFeather = 439;
constexpr int32 kTextGradientFeather = 440;

constexpr int32 kOpticalMarginAlignment = 75;

// Table style.
constexpr int32 kTableStyle = 200;
constexpr int32 kTableStyles = 211;
constexpr int32 kTableSettings = 201;
constexpr int32 kTable = 202;
constexpr int32 kTableRow = 204;
constexpr int32 kTableColumn = 205;

constexpr int32 kTableTextStyle = 206;
constexpr int32 kTableParagraphStyles = 207;
constexpr int32 kTableParagraphSettings = 209;
constexpr int32 kTableCharacterStyles = 208;
constexpr int32 kTableCharacterSettings = 210;

constexpr int32 kTableCellStyles = 212;
constexpr int32 kTableCell = 203;

} // namespace AttributeCodes
