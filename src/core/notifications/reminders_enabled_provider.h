#pragma once

class RemindersEnabled;

// The run-long reminder switch.
RemindersEnabled& remindersEnabledProvider();
