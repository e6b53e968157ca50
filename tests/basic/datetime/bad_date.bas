' A text that is no date ends the run with the date message.
PRINTLN strtodate("2023-03-15")
PRINTLN strtodate("15.03.2023")
