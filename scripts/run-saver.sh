#!/usr/bin/env bash
# Placeholder until the saver lands.
echo "the screen saver is not built yet; this command so far builds winhost only"
