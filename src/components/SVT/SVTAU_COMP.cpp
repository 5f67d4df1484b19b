/*
 * Registers the amplifier's parameters, each joining a name and short name to a text function and
 * an adaptor that drives one kernel setter. The text function only formats what is shown, so the
 * displayed decibels and the sound are computed separately. The panel tables use the same names,
 * so a renamed parameter must be renamed there too.
 */
#include "src/components/SVT/SVTAU_COMP.h"

#include "src/components/SVT/SVTConv_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the amplifier's own parameters in their order: saved
// in presets and chunks, adaptors owned by the unit. Every knob starts at mid
// travel, every switch off.
void SVTAU::registerParameters()
{
    // The base call comes first because it supplies "On/Off", which has to lead the order.
    TubeAmpAU::registerParameters();
    // At mid travel the table gain for -15.675 dB is about 0.1645; less the constant and rescaled
    // it is 0.1413, or -17 dB, and the 17 dB offset shows it as +0.0dB.
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", SVTCONV::ConvVolume, true, false);
    registerParameter<float>(&m_aGainAdaptor, "Gain", "G", SVTCONV::ConvGain, true, false);
    registerParameter<float>(&m_aDriveAdaptor, "Drive", "D", SVTCONV::ConvDrive, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", SVTCONV::ConvBass, true, false);
    registerParameter<float>(&m_aMidAdaptor, "Mid", "M", SVTCONV::ConvMid, true, false);
    registerParameter<float>(&m_aMidFreqAdaptor, "Mid Frequency", "mF", SVTCONV::ConvMidFreq, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", SVTCONV::ConvTreble, true, false);
    registerParameter<bool>(&m_aUltraLoAdaptor, "Ultra Lo", "uL", CONV::on_off, true, false);
    registerParameter<bool>(&m_aBrightAdaptor, "Bright", "br", CONV::on_off, true, false);
    registerParameter<bool>(&m_aUltraHiAdaptor, "Ultra Hi", "uH", CONV::on_off, true, false);
    registerParameter<bool>(&m_aGraphEQAdaptor, "Graphic EQ", "gE", CONV::on_off, true, false);
    // The band text is a cubic that is flat near the centre: 0.5 shows 0.0dB, 0.75 shows 2.4dB and
    // 1 shows 12.0dB. The short names drop the unit, so "40" to "500" are hertz and "1" to "10"
    // kilohertz.
    registerParameter<float>(&m_aEQ40HzAdaptor, "40 Hz", "40", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQ90HzAdaptor, "90 Hz", "90", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQ180HzAdaptor, "180 Hz", "180", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQ300HzAdaptor, "300 Hz", "300", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQ500HzAdaptor, "500 Hz", "500", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQ1kHzAdaptor, "1 kHz", "1", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQ2kHzAdaptor, "2 kHz", "2", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQ4kHzAdaptor, "4 kHz", "4", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQ10kHzAdaptor, "10 kHz", "10", SVTCONV::ConvGraphicBand, true, false);
    registerParameter<float>(&m_aEQVolumeAdaptor, "EQ Volume", "eQv", SVTCONV::ConvGraphicVolume, true, false);
}

} // namespace QZ::VANE::COMP
