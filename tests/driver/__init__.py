"""The driver's modes, one module each; tests/harness.py is their command
line. waiting.py holds the one rule of when the game waits for a reply."""
