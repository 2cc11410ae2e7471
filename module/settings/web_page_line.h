#pragma once
// The one line under the sliders that points the user to the product's web page.

constexpr char kWebPageLine[] = "More filters: https://videotorvane.example/";
