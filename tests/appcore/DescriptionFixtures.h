// A small media-size description for the tests: one plate size with
// margins (the devices are tests/support/DeviceDescriptions.h).
#pragma once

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
