#pragma once

class QLabel;
class QWidget;

// The legend of the rule codes shown beside the country rules.
QLabel* countryRuleLegend(QWidget* parent, bool editor);
