// Registers the equalisers' curve controls with the toolkit by class name.
#pragma once

namespace QZ::VANE::GUI {

// "GraphicEQ", then "ShelfEQ", then "ParamEQ".
void registerEQControls();

} // namespace QZ::VANE::GUI
