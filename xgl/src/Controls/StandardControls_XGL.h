// The registration list of the toolkit's own control classes: every class
// under its name and the old names older skins use. The application calls
// it once at start-up, after the toolkit library started.
#pragma once

namespace QZ::XGL {

void registerStandardControls();

} // namespace QZ::XGL
