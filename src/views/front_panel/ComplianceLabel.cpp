/*
 * Gives the overcurrent indication its own class for stylesheets to select.
 */
#include "views/front_panel/ComplianceLabel.h"

ComplianceLabel::ComplianceLabel(QWidget* parent) : QLabel(parent) {}
