// Small RIP-device and media-size descriptions for the tests: the three
// screening styles, and one plate size with margins.
#pragma once

inline const char* const kDevices = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<RipDevices>
  <Device id="0" value="0" name="Separated" EnableSeparations="1" EnableOverrideScreening="1"
          FrequencyEditable="1" ResolutionEditable="0">
    <DefaultResolutionX id="0" value="1200" min="1200" max="1200"/>
    <DefaultResolutionY id="1" value="600" min="600" max="1200"/>
    <ResolutionX value="1200" min="1200" max="1200"/>
    <ResolutionY value="600" min="600" max="1200"/>
    <DefaultFrequency value="100" internal="0" min="50" max="175"/>
    <Frequency value="60" internal="1" min="50" max="175"/>
    <Frequency value="85" internal="2" min="50" max="175"/>
    <Frequency value="100" internal="0" min="50" max="175"/>
  </Device>
  <Device id="1" value="1" name="Grayscale" EnableSeparations="0" EnableOverrideScreening="1"
          FrequencyEditable="1" ResolutionEditable="0">
    <DefaultResolutionX id="0" value="1200" min="1200" max="1200"/>
    <DefaultResolutionY id="1" value="600" min="600" max="1200"/>
    <ResolutionX value="1200" min="1200" max="1200"/>
    <ResolutionY value="600" min="600" max="1200"/>
    <DefaultFrequency value="100" internal="0" min="50" max="175"/>
    <Frequency value="100" internal="0" min="50" max="175"/>
  </Device>
  <Device id="2" value="2" name="Grayscale (OrvoDither)" EnableSeparations="0"
          EnableOverrideScreening="0" FrequencyEditable="0" ResolutionEditable="0">
    <DefaultResolutionX id="0" value="1200" min="1200" max="1200"/>
    <DefaultResolutionY id="0" value="600" min="600" max="600"/>
    <ResolutionX value="1200" min="1200" max="1200"/>
    <ResolutionY value="600" min="600" max="600"/>
    <DefaultFrequency value="100" internal="0" min="60" max="100"/>
    <Frequency value="60" internal="1" min="60" max="60"/>
    <Frequency value="85" internal="2" min="85" max="85"/>
    <Frequency value="100" internal="0" min="100" max="100"/>
  </Device>
</RipDevices>
)xml";

// Plate 3 is 1 x 1.5 inches with an eighth of an inch unprintable at the
// sides and a quarter at the top and bottom; a second entry of the same id
// (another printer model) is never used.
inline const char* const kMediaSizes = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<PrinterMediaSizes>
  <Media Id="3" PrinterId="0" Code="0">
    <Inch Name="Small" Width="1" Height="1.5" Margin_L="0.125" Margin_R="0.125" Margin_T="0.25" Margin_B="0.25"/>
    <Mm Name="Small" Width="25.4" Height="38.1" Margin_L="3.175" Margin_R="3.175" Margin_T="6.35" Margin_B="6.35"/>
  </Media>
  <Media Id="3" PrinterId="1" Code="0">
    <Inch Name="Other" Width="1" Height="1.5" Margin_L="0.4" Margin_R="0.4" Margin_T="0.4" Margin_B="0.4"/>
    <Mm Name="Other" Width="25.4" Height="38.1" Margin_L="10" Margin_R="10" Margin_T="10" Margin_B="10"/>
  </Media>
</PrinterMediaSizes>
)xml";
