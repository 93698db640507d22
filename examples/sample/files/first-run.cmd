@echo off
rem Runs once after the files are in place, then is deleted.
echo Lumen Atlas 2.1 is ready.>"%~dp0first-run.log"
