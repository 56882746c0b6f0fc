#!/bin/sh
sed "s/^/got:/"
