#pragma once

/// Registers the implementations of the abstract selection's cell-text suite (ICellTextSuite), its cell
/// action (ISelectTextCell) and its front-document suite (IFrontSelectionSuite).
void RegisterSelectionModes();
